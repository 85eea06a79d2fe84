/*
 * Makes throwaway P-256 keys and X.509 certificates with libcrypto and hands them out as Qt
 * objects. NewCertificate builds and signs, Identity carries the result over to Qt as PEM text,
 * and both the self-signed path and TestCa go through these two. A TestCa keeps only the Qt form
 * of its pair, so Issue turns it back into libcrypto's form before each signing. Checked steps
 * throw std::runtime_error on failure, while writing the pair to disk reports failure by returning
 * false.
 */
#include "TestCertificates.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace tovalo::test {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key NewKey() {
  Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  Check(key != nullptr, "key");
  return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The context names both certificates because values like "hash" and "keyid:always" are worked
  // out from them: the first from the subject's public key, the second from the issuer's key
  // identifier.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "extension");
  // X509_add_ext puts in a copy, at the end for -1, so the extension made here is still ours to
  // free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for the name with the key, signed by the issuer (itself when null).
Cert NewCertificate(const std::string& name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                    bool ca) {
  // One counter serves the whole process, the first certificate getting 1001, so two from the same
  // issuer do not share a serial number.
  static long serial = 1000;
  Cert cert(X509_new(), &X509_free);
  // Versions count from zero: 2 means X.509 v3, which extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
  X509* signer = issuer ? issuer : cert.get();
  // The subject must be filled in by now: a self-signed certificate copies its own name here.
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (ca) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // The address only in a certificate for it: one for another name must not match it.
    const bool loopback = name == "127.0.0.1";
    AddExtension(cert.get(), signer, NID_subject_alt_name,
                 "DNS:" + name + (loopback ? ",IP:127.0.0.1" : ""));
  }
  if (issuer) AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  // Signing comes last since the signature covers the fields and extensions set above; X509_sign
  // returns the signature's size, hence the test for more than zero.
  Check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign");
  return cert;
}

QByteArray Pem(const std::function<int(BIO*)>& write) {
  BIO* bio = BIO_new(BIO_s_mem());
  Check(write(bio) == 1, "PEM");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The bytes belong to the BIO, so they are copied before it is freed.
  QByteArray pem(data, static_cast<int>(size));
  BIO_free(bio);
  return pem;
}

TestIdentity Identity(X509* cert, EVP_PKEY* key) {
  const QByteArray certPem = Pem([cert](BIO* bio) { return PEM_write_bio_X509(bio, cert); });
  const QByteArray keyPem = Pem([key](BIO* bio) {
    return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  });
  TestIdentity identity{QSslCertificate(certPem, QSsl::Pem), QSslKey(keyPem, QSsl::Ec)};
  // Qt gives a null object, not an error, for PEM it cannot read.
  Check(!identity.certificate.isNull() && !identity.key.isNull(), "Qt reads the PEM");
  return identity;
}

}  // namespace

TestIdentity SelfSignedIdentity(const QString& name) {
  Key key = NewKey();
  Cert cert = NewCertificate(name.toStdString(), key.get(), nullptr, nullptr, false);
  return Identity(cert.get(), key.get());
}

TestCa::TestCa() {
  Key key = NewKey();
  Cert cert = NewCertificate("Tovalo2 test office CA", key.get(), nullptr, nullptr, true);
  ca_ = Identity(cert.get(), key.get());
}

TestIdentity TestCa::Issue(const QString& name) const {
  // The CA's key and certificate back in libcrypto's form.
  const QByteArray caPem = ca_.certificate.toPem();
  const QByteArray caKeyPem = ca_.key.toPem();
  // These BIOs read the byte arrays in place, so both arrays must live until the PEM is parsed.
  BIO* certBio = BIO_new_mem_buf(caPem.constData(), static_cast<int>(caPem.size()));
  BIO* keyBio = BIO_new_mem_buf(caKeyPem.constData(), static_cast<int>(caKeyPem.size()));
  Cert ca(PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr), &X509_free);
  Key caKey(PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr), &EVP_PKEY_free);
  BIO_free(certBio);
  BIO_free(keyBio);
  Check(ca && caKey, "CA read back");
  Key key = NewKey();
  Cert cert = NewCertificate(name.toStdString(), key.get(), ca.get(), caKey.get(), false);
  return Identity(cert.get(), key.get());
}

bool WriteDoriraduPair(const QString& dataDir, const TestIdentity& identity) {
  const QDir data(dataDir);
  if (!data.mkpath("tls")) return false;
  QFile::setPermissions(data.filePath("tls"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile cert(data.filePath("tls/cert.pem"));
  QFile key(data.filePath("tls/key.pem"));
  if (!cert.open(QIODevice::WriteOnly) || !key.open(QIODevice::WriteOnly)) return false;
  // The mode is narrowed before the key bytes are written.
  key.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  return cert.write(identity.certificate.toPem()) > 0 && key.write(identity.key.toPem()) > 0;
}

}  // namespace tovalo::test
