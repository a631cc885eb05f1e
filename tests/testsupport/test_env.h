// Helpers every test may use: its private folder, files as bytes, code page 932 fixtures.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sorvik::test {

// A fresh folder private to the running test process (HOME, XDG folders and TMPDIR lie beside it).
// The test process also gets a single-instance guard namespace of its own, which the copies of the
// plug-in it starts inherit.
const std::filesystem::path& TestDir();

// A new empty folder below TestDir(), named after `name`.
std::filesystem::path MakeDir(const std::string& name);

// A host folder as a user has it, below TestDir(): `name`/ with its plugin/ and data/ folders,
// plugin/ made the current folder (the ini files are found from there as "../").
std::filesystem::path MakeHostLayout(const std::string& name);

// Paths that cannot be written even by root (CI runs as root, so read-only files prove nothing):
// a folder standing where the file `name` of `dir` should be, and a path through a regular file.
std::string DirectoryInPlaceOf(const std::filesystem::path& dir, const std::string& name);
std::string PathBelowARegularFile(const std::filesystem::path& dir, const std::string& name);

// A link another local program could plant where Sorvik is about to make a file.
enum class TLinkKind { Symbolic, Hard };
// Makes a link of `kind` to `target` at `at`; false where the system cannot (Wine 8 makes no
// symbolic links, Linux and Wine both make hard links).
bool MakeLink(TLinkKind kind, const std::filesystem::path& target, const std::filesystem::path& at);

void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);

// The source tree, for fixtures kept in the repository.
std::filesystem::path SourceDir();
std::filesystem::path BinaryDir();

// UTF-8 test text as code page 932 bytes.
std::string Sj(std::string_view utf8);

}  // namespace sorvik::test
