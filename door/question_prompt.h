// The question prompt "Welche ? [1-n,A=Auflisten]" of voting and the
// results.
#pragma once

namespace door {

// The question prompt, asked again for a negative number: the number
// chosen, or 0 when the caller goes back to the main menu.
int PromptQuestionNo();

}  // namespace door
