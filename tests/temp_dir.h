// Scratch folders for tests: TempDir is made fresh and removed with all it
// holds at the end of its scope; TempWorkDir also runs the test inside it and
// restores the previous working folder first.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "corvane_test") {
    std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
    path_ = mkdtemp(tmpl.data()) ? tmpl : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Empty when no folder could be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class TempWorkDir {
 public:
  explicit TempWorkDir(const std::string& prefix = "corvane_test")
      : dir_(prefix), old_(std::filesystem::current_path().string()) {
    if (!dir_.Path().empty()) std::filesystem::current_path(dir_.Path());
  }
  // The old folder comes back before dir_ is removed.
  ~TempWorkDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  TempWorkDir(const TempWorkDir&) = delete;
  TempWorkDir& operator=(const TempWorkDir&) = delete;

  // Empty when no folder could be made (the test then stays where it was).
  const std::string& Path() const { return dir_.Path(); }

 private:
  TempDir dir_;
  std::string old_;
};
