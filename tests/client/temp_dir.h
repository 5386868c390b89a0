// A fresh working folder for one test; the previous folder is restored after.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TempWorkDir {
 public:
  TempWorkDir() {
    char tmpl[] = "/tmp/corvane_client_test_XXXXXX";
    path_ = mkdtemp(tmpl) ? tmpl : "";
    old_ = std::filesystem::current_path().string();
    if (!path_.empty()) std::filesystem::current_path(path_);
  }
  ~TempWorkDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_, old_;
};
