/*
 * Asks for the security levels that chat functions require, all under one shared number rule. The
 * first two screens are for any BBS; the last one, about users on other lines, appears only for
 * Remote Access. Answers go into s.config one by one.
 */
#include "setup/pages/pages.hpp"
#include "setup/questions.hpp"
#include "setup/screen.hpp"

namespace gabbler {

namespace {

// The upper bound keeps the int32_t conversions below in range; the field length of 5 is the
// tighter limit. An empty field is refused, since 0 has to be entered on purpose.
constexpr NumberRule level{0, INT32_MAX, Empty::refused};

}  // namespace

void securityLevelsPage(Setup& s) {
  Configuration& c = s.config;
  drawPageFrame(s);
  c.sysopLevel = int32_t(askNumber(
      s, {"Your own securitylevel. At this level private chats can be listed and", "joined."},
      9, "Sysop Securitylevel             : ", 5, c.sysopLevel, level));
  c.levelPrivateOneLiner = int32_t(askNumber(
      s, {"The least level to send private one-liners within the chat."}, 14,
      "Securitylevel for prvt one-liner: ", 5, c.levelPrivateOneLiner, level));
  c.levelSaveMessage = int32_t(askNumber(
      s,
      {"The least level to save the text as a message to a user of the BBS (to",
       "the sysop always, when message writing is enabled)."},
      21, "Securitylevel for saving local messages: ", 5, c.levelSaveMessage, level));

  drawPageFrame(s);
  c.levelPrivateChat = int32_t(askNumber(s, {"The least level to turn one's chat private."}, 9,
                                         "Securitylevel for turning chat Private : ", 5,
                                         c.levelPrivateChat, level));
  // For other types levelAskUsers and levelForceUsers keep their stored values.
  if (!isBbs(c, BbsType::remoteAccess)) return;

  drawPageFrame(s);
  c.levelAskUsers = int32_t(askNumber(
      s,
      {"The least level to ask users on-line on other lines to join, or to send",
       "them an on-line message."},
      9, "Securitylevel for paging other users   : ", 5, c.levelAskUsers, level));
  c.levelForceUsers = int32_t(askNumber(
      s, {"The least level to force users on-line into a chat."}, 17,
      "Securitylevel for Forcing other users  : ", 5, c.levelForceUsers, level));
}

}  // namespace gabbler
