/*
 * Cuts the template into pieces, each marked as template text or inserted value. Each replacement
 * searches the template pieces only, and the pieces are joined at the end.
 */
#include "door/paging/page_command.hpp"

#include <vector>

#include "common/text.hpp"
#include "platform/shell.hpp"

namespace gabbler {

namespace {

struct Piece {
  std::string text;
  bool fromTemplate;
};

// Replaces the first `placeholder` found in the template's pieces.
void replaceFirst(std::vector<Piece>& pieces, const std::string& placeholder, const std::string& value) {
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].fromTemplate) continue;
    const size_t at = pieces[i].text.find(placeholder);
    if (at == std::string::npos) continue;
    // Both halves are copied out first, because the assignment below overwrites the piece they
    // come from.
    const std::string before = pieces[i].text.substr(0, at);
    const std::string after = pieces[i].text.substr(at + placeholder.size());
    pieces[i] = Piece{before, true};
    // For "play *S *N" the first call leaves "play ", the quoted path and " *N"; a "*N" inside the
    // path stays as it is, since value pieces are skipped.
    pieces.insert(pieces.begin() + long(i) + 1, {Piece{value, false}, Piece{after, true}});
    return;
  }
}

}  // namespace

std::string pageCommandReason(const std::string& reason) {
  return reason.empty() ? "[No_Reason_Specified]" : replaceAll(reason, " ", "_");
}

std::string buildPageCommand(const std::string& commandTemplate, const PageCommandValues& values) {
  std::vector<Piece> pieces{Piece{commandTemplate, true}};
  replaceFirst(pieces, "*S", platform::shellQuote(values.tunePath));
  replaceFirst(pieces, "*N", platform::shellQuote(replaceAll(values.name, " ", "_")));
  replaceFirst(pieces, "*L", decimal(values.line));
  replaceFirst(pieces, "*R", platform::shellQuote(pageCommandReason(values.reason)));
  std::string command;
  for (const Piece& piece : pieces) command += piece.text;
  return command;
}

}  // namespace gabbler
