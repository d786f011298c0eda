// Trusts a test CA in this Wine prefix (or Windows machine) only: adds one DER certificate to the
// machine's Root store. Usage: install_test_ca <ca.der>
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fwprintf(stderr, L"usage: install_test_ca <ca.der>\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // can't be opened yields no bytes, so the check below covers it together with an empty one.
    std::string der((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (der.empty()) {
        std::fwprintf(stderr, L"install_test_ca: can't read %ls\n", argv[1]);
        return 1;
    }
    // Changing the machine's store, unlike the user's, takes administrator rights on Windows.
    HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (!store) {
        std::fwprintf(stderr, L"install_test_ca: can't open the Root store (%lu)\n",
                      GetLastError());
        return 1;
    }
    // Replacing an existing entry lets the program run again with the same certificate.
    BOOL added = CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), DWORD(der.size()),
        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    // Read before the store is closed, because that call may change the last error.
    DWORD code = GetLastError();
    CertCloseStore(store, 0);
    if (!added) {
        std::fwprintf(stderr, L"install_test_ca: can't add the certificate (%lu)\n", code);
        return 1;
    }
    return 0;
}
