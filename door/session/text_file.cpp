#include "door/session/text_file.hpp"

#include "platform/files.hpp"

namespace gabbler {

int forEachTextLine(Door& door, const std::string& path,
                    const std::function<bool(const std::string&)>& visit) {
  using namespace platform;
  Files& files = *door.os.files;
  Handle h = noHandle;
  int err = files.open(path, Access::read, Share::denyNone, openExisting, h);
  if (err) return err;
  char buffer[4096];
  int64_t position = 0;
  std::string line;
  bool pending = false;  // characters of a line not handed out yet
  bool afterCr = false;  // the previous byte was a CR: an LF now belongs to it
  bool going = true;     // the visitor wants more
  bool endMark = false;  // a ^Z was met
  while (going && !endMark) {
    size_t got = 0;
    err = files.read(h, position, buffer, sizeof buffer, got);
    if (err || got == 0) break;
    position += int64_t(got);
    for (size_t i = 0; i < got && going && !endMark; ++i) {
      char c = buffer[i];
      if (c == '\n' && afterCr) {
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      if (c == '\r' || c == '\n') {
        going = visit(line);
        line.clear();
        pending = false;
        continue;
      }
      if (c == 26) {  // DOS end-of-file mark
        endMark = true;
        break;
      }
      pending = true;
      if (line.size() < maxTextLine) line += c;
    }
  }
  if (going && pending) visit(line);
  files.close(h);
  return err;
}

std::string printableText(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return text;
}

}  // namespace gabbler
