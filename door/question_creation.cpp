// Question creation (to be written).
#include "door/question_creation.h"

#include "kit/terminal/services.h"

namespace door {

void CreateQuestion() {
  kit::WriteLine("Eigene Frage eingeben: noch nicht verfuegbar");
}

}  // namespace door
