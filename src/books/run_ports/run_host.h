// The host as a run sees it: its settings file and the folders its files lie in.
#pragma once

#include <string>

namespace sorvik {

// The window implements this, from the host settings and the folder it was started from.
class TRunHost {
 public:
  virtual ~TRunHost() = default;

  // Section "TSetup" of the host settings file, read anew at every call; empty when missing.
  virtual std::string ReadHostSetting(const std::string& key) = 0;

  // The host's data folder (FDataDir), without a trailing separator.
  virtual std::string DataDir() const = 0;

  // The folder of the plug-in's executable, ending with a separator; the host's files are at "..".
  virtual std::string ExecutableDir() const = 0;
};

}  // namespace sorvik
