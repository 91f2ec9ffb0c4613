#pragma once
// A throw-away TLS certificate for loopback HTTPS servers. It is signed by
// itself, so no client can verify it: exactly what certificate-policy tests
// need.
#include <gio/gio.h>

namespace testing_support {

// A new certificate with its private key for the name "localhost" and the
// address 127.0.0.1; the caller owns the reference. Throws std::runtime_error
// when it cannot be made.
GTlsCertificate* makeSelfSignedCertificate();

}  // namespace testing_support
