// GABBLER.MCD as the door loads it: decoded or refused; a set it takes is written back
// and read again unchanged, and listed the way MACROS.ASC lists it.
#include <cstdlib>
#include <vector>

#include "common/macro_file.hpp"
#include "fuzz/fuzz_door.hpp"

using namespace gabbler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<Macro> macros;
  const MacroFileProblem problem = decodeMacroFile(fuzz::bytesOf(data, size), macros);
  if (problem != MacroFileProblem::ok) {
    if (!macros.empty()) abort();  // a refused file holds no macros
    return 0;
  }
  for (const Macro& m : macros) {
    (void)macroListLine(m);
    (void)checkNewMacroKey(macros, m.key);
  }
  std::vector<Macro> again;
  if (decodeMacroFile(encodeMacroFile(macros), again) != MacroFileProblem::ok) abort();
  if (again.size() != macros.size()) abort();
  for (size_t i = 0; i < macros.size(); ++i)
    if (again[i].key != macros[i].key || again[i].replacement != macros[i].replacement) abort();
  return 0;
}
