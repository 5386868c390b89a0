// A fresh working folder for one test: the test runs inside it, and the
// previous folder is restored and the fresh one removed afterwards.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class TempWorkDir {
 public:
  explicit TempWorkDir(const std::string& prefix = "corvane_test") {
    std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
    path_ = mkdtemp(tmpl.data()) ? tmpl : "";
    old_ = std::filesystem::current_path().string();
    if (!path_.empty()) std::filesystem::current_path(path_);
  }
  ~TempWorkDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempWorkDir(const TempWorkDir&) = delete;
  TempWorkDir& operator=(const TempWorkDir&) = delete;

  // Empty when no folder could be made (the test then stays where it was).
  const std::string& Path() const { return path_; }

 private:
  std::string path_, old_;
};
