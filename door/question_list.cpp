// The question list (to be written).
#include "door/question_list.h"

#include "kit/terminal/services.h"

namespace door {

void ListQuestions(ListForm) {
  kit::WriteLine("Fragen auflisten: noch nicht verfuegbar");
}

}  // namespace door
