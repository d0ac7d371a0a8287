// Development certificates with the OpenSSL C API: one authority, server certificates with SANs.
#include "tools/maker-server/CertificateAuthority.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <stdexcept>

namespace arvelon::devserver {

namespace {

// 30 days are 2,592,000 seconds. The type is long because X509_gmtime_adj takes its offset as one.
constexpr long kValiditySeconds = 30L * 24 * 60 * 60;
constexpr long kClockSkewSeconds = 60L * 60;

// Reports the oldest entry of this thread's OpenSSL error queue, then empties the queue so that a
// later failure cannot pick up a stale reason. With an empty queue the text stays "unknown error",
// as in "generate a key: unknown error".
[[noreturn]] void ThrowOpenSslError(const std::string& step) {
    char text[256] = "unknown error";
    if (const unsigned long code = ERR_get_error(); code != 0) {
        ERR_error_string_n(code, text, sizeof text);
    }
    ERR_clear_error();
    throw std::runtime_error(step + ": " + text);
}

// OpenSSL calls signal success in different ways: a non-null pointer, exactly 1, or a positive
// size. Callers therefore pass the finished comparison, not the raw result.
void Check(bool ok, const char* step) {
    if (!ok) {
        ThrowOpenSslError(step);
    }
}

KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "generate a key");
    return key;
}

// The shift clears the top bit and the OR sets the lowest, which leaves 62 random bits. A draw of
// 0 becomes 1, and a draw of all ones becomes 2^63 - 1.
std::uint64_t RandomSerial() {
    std::uint64_t serial = 0;
    Check(RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) == 1,
          "draw a serial number");
    // Positive and never zero, as RFC 5280 asks of serial numbers.
    return (serial >> 1) | 1;
}

// An unsigned version 3 certificate for `key` named `commonName`, valid from now on.
CertificatePtr NewCertificate(EVP_PKEY* key, const std::string& commonName) {
    CertificatePtr certificate(X509_new());
    Check(certificate != nullptr, "create a certificate");
    X509* x509 = certificate.get();
    Check(X509_set_version(x509, X509_VERSION_3) == 1, "set the version");
    Check(ASN1_INTEGER_set_uint64(X509_get_serialNumber(x509), RandomSerial()) == 1,
          "set the serial number");
    // Both times are offsets from now, so the whole span is 30 days and one hour.
    Check(X509_gmtime_adj(X509_getm_notBefore(x509), -kClockSkewSeconds) != nullptr,
          "set the start of validity");
    Check(X509_gmtime_adj(X509_getm_notAfter(x509), kValiditySeconds) != nullptr,
          "set the end of validity");
    // The first -1 lets OpenSSL measure the string, the second appends the entry, and 0 starts a
    // new name component. OpenSSL limits a common name to 64 characters, so a longer one makes
    // this step throw.
    Check(X509_NAME_add_entry_by_txt(X509_get_subject_name(x509), "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                                     -1, 0) == 1,
          "set the subject");
    // The certificate takes its own reference to the key; the caller keeps ownership of the one it
    // passed.
    Check(X509_set_pubkey(x509, key) == 1, "set the public key");
    return certificate;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    // The context lets OpenSSL work out values such as "hash" and "keyid:always" from the two
    // certificates. The subject's public key must therefore be set already, and the issuer must
    // already carry its key identifier.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    const ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    Check(extension != nullptr, "make a certificate extension");
    // X509_add_ext stores a copy, so the local extension is still freed at the end of this
    // function.
    Check(X509_add_ext(certificate, extension.get(), -1) == 1, "add a certificate extension");
}

// Must come last: the signature covers the issuer name and all extensions, so a later change would
// invalidate it. X509_sign returns the signature's size, hence the test for more than 0.
void SignAs(X509* certificate, X509* issuer, EVP_PKEY* issuerKey) {
    Check(X509_set_issuer_name(certificate, X509_get_subject_name(issuer)) == 1, "set the issuer");
    Check(X509_sign(certificate, issuerKey, EVP_sha256()) > 0, "sign the certificate");
}

bool IsIpAddress(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

std::string SubjectAltNames(const std::vector<std::string>& hosts) {
    std::string names;
    for (const std::string& host : hosts) {
        names +=
            (names.empty() ? "" : ",") + std::string(IsIpAddress(host) ? "IP:" : "DNS:") + host;
    }
    return names;
}

}  // namespace

// The key is declared before the certificate in the class, so it exists when the certificate is
// made from it. Passing the same certificate as subject and issuer makes it self-signed.
CertificateAuthority::CertificateAuthority(const std::string& name)
    : key_(NewKey()), certificate_(NewCertificate(key_.get(), name)) {
    X509* ca = certificate_.get();
    AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(ca, ca, NID_subject_key_identifier, "hash");
    SignAs(ca, ca, key_.get());
}

ServerCredentials CertificateAuthority::Issue(const std::vector<std::string>& hosts) const {
    if (hosts.empty()) {
        throw std::invalid_argument("A server certificate needs at least one host");
    }
    // The certificate is filled in afterwards because it needs the key made here. If a later step
    // throws, the handles free both.
    ServerCredentials credentials{NewKey(), nullptr};
    credentials.certificate = NewCertificate(credentials.key.get(), hosts.front());
    X509* server = credentials.certificate.get();
    X509* ca = certificate_.get();
    AddExtension(server, ca, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(server, ca, NID_key_usage, "critical,digitalSignature");
    AddExtension(server, ca, NID_ext_key_usage, "serverAuth");
    AddExtension(server, ca, NID_subject_key_identifier, "hash");
    // Copies the key identifier that the constructor gave the authority's certificate, which links
    // the two in a client's chain building.
    AddExtension(server, ca, NID_authority_key_identifier, "keyid:always");
    AddExtension(server, ca, NID_subject_alt_name, SubjectAltNames(hosts));
    SignAs(server, ca, key_.get());
    return credentials;
}

void CertificateAuthority::WritePem(const std::string& path) const {
    const BioPtr file(BIO_new_file(path.c_str(), "w"));
    Check(file != nullptr, "open the certificate file");
    Check(PEM_write_bio_X509(file.get(), certificate_.get()) == 1, "write the certificate");
    // Written data may still sit in the file buffer, so an error such as a full disk can surface
    // only here. The handle's closing call would not report it.
    Check(BIO_flush(file.get()) > 0, "write the certificate");
}

}  // namespace arvelon::devserver
