// Owners of the OpenSSL objects the development certificates are made of.
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

#include "platform/DeleteWith.h"

namespace arvelon::devserver {

using KeyPtr = std::unique_ptr<EVP_PKEY, platform::DeleteWith<EVP_PKEY_free>>;
using CertificatePtr = std::unique_ptr<X509, platform::DeleteWith<X509_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, platform::DeleteWith<X509_EXTENSION_free>>;
using BioPtr = std::unique_ptr<BIO, platform::DeleteWith<BIO_free_all>>;

}  // namespace arvelon::devserver
