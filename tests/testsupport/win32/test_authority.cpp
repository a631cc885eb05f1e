// The test authority in the root store of the tests' Wine prefix, which every process of the prefix trusts.
#include "test_authority.h"

// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "fixture_server_process.h"

namespace sorvik::test {

// The current user's root store, as crypt32 keeps it (the prefix's registry). Wine adds it
// without the confirmation a real Windows asks for; the prefix is the tests' own.
void TrustTestAuthority() {
  const std::filesystem::path file = fixture::FixtureServerProcess::TestCertificates() / "ca.der";
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (der.empty()) throw std::runtime_error("no test authority in " + file.string());
  HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, "Root");
  if (!root) throw std::runtime_error("cannot open the root store");
  const BOOL added =
      CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                       static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  const DWORD error = GetLastError();
  CertCloseStore(root, 0);
  if (!added) throw std::runtime_error("cannot add the test authority to the root store: " + std::to_string(error));
}

bool LetChildrenTrustTestAuthority(std::string& why) {
  try {
    TrustTestAuthority();
    return true;
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
}

}  // namespace sorvik::test
