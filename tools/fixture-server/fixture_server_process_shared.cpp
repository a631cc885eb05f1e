// What both forms of the fixture server process share: its addresses, its proxy log, where the server is.
#include <cstdlib>
#include <fstream>
#include <thread>

#include "fixture_server_process.h"

namespace sorvik::fixture {

std::string FixtureServerProcess::Origin() const {
  return (tls_ ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(port_);
}

std::string FixtureServerProcess::Url(std::string_view pathAndQuery) const {
  return Origin() + std::string(pathAndQuery);
}

std::vector<std::string> FixtureServerProcess::ProxyRequests() const {
  std::vector<std::string> lines;
  std::ifstream in(proxyLog_, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int FixtureServerProcess::Connections() const {
  std::ifstream in(connectionLog_, std::ios::binary);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

bool FixtureServerProcess::WaitUntilHeld(const std::string& name, std::chrono::milliseconds limit) const {
  const std::filesystem::path held = root_ / "__held" / name;
  std::error_code ec;
  for (auto end = std::chrono::steady_clock::now() + limit; !std::filesystem::exists(held, ec);) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void FixtureServerProcess::Release(const std::string& name) const {
  std::filesystem::create_directories(root_ / "__release");
  std::ofstream(root_ / "__release" / name, std::ios::binary | std::ios::app);
}

std::vector<std::string> FixtureServerProcess::AnsweredRequests() const {
  std::vector<std::string> lines;
  std::ifstream in(answerLog_, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool FixtureServerProcess::WaitUntilAnswered(const std::string& path, std::chrono::milliseconds limit) const {
  for (auto end = std::chrono::steady_clock::now() + limit;;) {
    for (const std::string& line : AnsweredRequests())
      if (line == path) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// On Windows a native path: the server is built by the native build beside this one.
std::filesystem::path FixtureServerProcess::Executable() {
  if (const char* env = std::getenv("SORVIK_FIXTURE_SERVER"); env && *env) return env;
  return SORVIK_FIXTURE_SERVER_PATH;
}

}  // namespace sorvik::fixture
