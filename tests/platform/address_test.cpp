// The stored web and exit addresses the desktop is asked to open.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/address.h"

namespace gs::platform {
namespace {

struct AddressCase {
  const char* text;
  std::optional<std::string> opened;  // nothing: refused
};

class Addresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(Addresses, WebAndMailAddressesPassAndBareHostsGetTheirScheme) {
  EXPECT_EQ(OpenableAddress(GetParam().text), GetParam().opened) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Addresses,
    ::testing::Values(
        // Addresses with a scheme pass unchanged, in any case.
        AddressCase{"http://example.org/", "http://example.org/"},
        AddressCase{"HTTPS://example.org/a?b", "HTTPS://example.org/a?b"},
        AddressCase{"ftp://example.org/f", "ftp://example.org/f"},
        AddressCase{"mailto:someone@example.org", "mailto:someone@example.org"},
        AddressCase{"MailTo:someone@example.org", "MailTo:someone@example.org"},
        // A bare web host gets https, a bare ftp host ftp; one character
        // after the dot is enough, none is not.
        AddressCase{"www.example.org", "https://www.example.org"},
        AddressCase{"WWW.Example.org/page?x=1", "https://WWW.Example.org/page?x=1"},
        AddressCase{"www.a", "https://www.a"},
        AddressCase{"www.", std::nullopt},
        AddressCase{"ftp.example.org/pub", "ftp://ftp.example.org/pub"},
        AddressCase{"FTP.a", "ftp://FTP.a"},
        AddressCase{"ftp.", std::nullopt},
        // Near misses of each rule.
        AddressCase{"www", std::nullopt},
        AddressCase{"wwwexample.org", std::nullopt},
        AddressCase{"ww.example.org", std::nullopt},
        AddressCase{"ftpexample.org", std::nullopt},
        AddressCase{"example.org", std::nullopt},
        AddressCase{" www.example.org", std::nullopt},
        AddressCase{" http://example.org/", std::nullopt},
        AddressCase{"http:/example.org", std::nullopt},
        AddressCase{"mailto", std::nullopt},
        // Programs, files and scripts never pass.
        AddressCase{"file:///etc/passwd", std::nullopt},
        AddressCase{"/usr/bin/xterm", std::nullopt},
        AddressCase{"C:\\Windows\\notepad.exe", std::nullopt},
        AddressCase{"javascript:alert(1)", std::nullopt},
        AddressCase{"", std::nullopt}));

}  // namespace
}  // namespace gs::platform
