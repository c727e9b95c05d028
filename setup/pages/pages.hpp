// The option pages behind the main menu. Each asks its questions one after another and
// stores every answer in the configuration at once.
#pragma once

#include "setup/setup_state.hpp"

namespace gabbler {

void variousOptionsPage(Setup& s);
void displayOptionsPage(Setup& s);
void downloadingPage(Setup& s);
void pagingPage(Setup& s);  // ends with forceShellPage
void forceShellPage(Setup& s);
void messageWritingPage(Setup& s);
void securityLevelsPage(Setup& s);
void chatsPage(Setup& s);   // ESC in the exchange-directory field sets escapePressed
void bbsPage(Setup& s);

}  // namespace gabbler
