// Trust in the test authority that issued the fixture server's certificates, for tests alone.
#pragma once

#include <string>

namespace sorvik::test {

// This process's own clients trust the test authority from now on: on Linux through the system's
// folder of authorities as LetChildrenTrustTestAuthority lays it (in this thread and the
// processes it starts), on Windows through the root store of the tests' own Wine prefix. Throws
// std::runtime_error when it cannot.
void TrustTestAuthority();

// Programs this process starts from now on trust it too, through the system's own store: on
// Linux this process moves to a mount namespace of its own in which /etc/ssl/certs holds the
// test authority; on Windows the prefix's root store has it. False, with `why`, when this process
// cannot have that (no privilege for a mount namespace).
bool LetChildrenTrustTestAuthority(std::string& why);

}  // namespace sorvik::test
