// The list of the poll's questions, "Bisher gestellte Fragen: ".
#pragma once

namespace door {

enum class ListForm {
  Menu,   // ends with "Weiter mit <RETURN>" and goes back to the main menu
  Plain,  // the caller's prompt follows below the list
};

void ListQuestions(ListForm form);

}  // namespace door
