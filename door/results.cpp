// Results (to be written).
#include "door/results.h"

#include "kit/terminal/services.h"

namespace door {

void RunResultsView() {
  kit::WriteLine("Ergebnisse anzeigen: noch nicht verfuegbar");
}

}  // namespace door
