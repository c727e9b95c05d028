// gbdemo DIR: writes a small ready-to-run configuration into DIR (which must exist), the
// way a sysop would after a first gbsetup run: a BBS name, a sysop name, the directories.
// The exchange files are then made with "gbsetup /R".
#include <cstdio>
#include <string>
#include <utility>

#include "common/configuration.hpp"
#include "common/macro_file.hpp"
#include "platform/console.hpp"
#include "platform/posix_files.hpp"
#include "tools/demo/chat_info_text.hpp"
#include "tools/demo/page_tune.hpp"

int main(int argc, char** argv) {
  using namespace gabbler;
  if (argc != 2) {
    std::fprintf(stderr, "usage: gbdemo DIRECTORY\n");
    return 2;
  }
  std::string home = argv[1];
  if (home.empty() || home.back() != '/') home += '/';
  platform::PosixFiles files;
  Configuration c = defaultConfiguration(home);
  c.bbsName = "Gabbler Demo BBS";
  c.bbsType = 9;
  c.sysopName = "Demo Sysop";
  c.logFile = home + "GABBLER.LOG";
  c.chatsToSelect = 4;
  c.maxChatters = 8;
  c.multiColor = 1;
  c.tagFileDir = "";
  c.macrosEnabled = 1;
  files.makeDirectory(c.tempDir);
  int err = writeConfiguration(files, home, c);
  if (err) {
    std::fprintf(stderr, "gbdemo: unable to write %sGABBLER.DAT (error %d)\n", home.c_str(), err);
    return 1;
  }
  std::printf("Demo configuration written to %sGABBLER.DAT\n", home.c_str());
  // The help file and the page tune, unless the sysop wrote his own.
  for (const auto& [name, text] : {std::pair<std::string, std::string>{"CHATINFO.TXT", demo::chatInfoText},
                                   {"GABBLER.RAM", demo::pageTune}}) {
    platform::Handle h = platform::noHandle;
    if (files.open(home + name, platform::Access::write, platform::Share::denyAll, platform::createNew, h) == 0) {
      files.write(h, 0, text.data(), text.size());
      files.close(h);
    }
  }
  // A few example macros, written as the setup writes them, unless the sysop has his own.
  if (!files.fileExists(home + macroFileName)) {
    const std::string f1 = std::string(1, '\0') + char(platform::scan::f1);
    const std::string f2 = std::string(1, '\0') + char(platform::scan::f1 + 1);
    const std::vector<Macro> examples = {{f1, "Hello everybody!\r"},
                                         {f2, "Bye for now, see you next time!\r"},
                                         {"BRB", "be right back"},
                                         {"BTW", "by the way"},
                                         {"IMHO", "in my humble opinion"}};
    err = writeMacroFile(files, home, examples);
    if (err) {
      std::fprintf(stderr, "gbdemo: unable to write %s%s (error %d)\n", home.c_str(), macroFileName.c_str(), err);
      return 1;
    }
    std::printf("Example macros written to %s%s\n", home.c_str(), macroFileName.c_str());
  }
  return 0;
}
