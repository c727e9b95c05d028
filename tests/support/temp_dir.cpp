/*
 * Makes a fresh, uniquely named directory under the system's temporary path, reads and writes
 * whole files by names relative to it, and deletes the tree with the object.
 */
#include "tests/support/temp_dir.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gabbler::test {

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/gabbler-test-XXXXXX";
  if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  path_ = base + "/";
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::filesystem::path p = path_ + name;
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), std::streamsize(content.size()));
}

// A missing file reads as an empty string, just like an empty one, so a test that must tell them
// apart also asks exists().
std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(path_ + name);
}

}  // namespace gabbler::test
