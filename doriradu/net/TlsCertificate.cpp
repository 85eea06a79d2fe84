/*
 * Makes a self-signed TLS certificate with its key when a data folder has neither, and gives a
 * certificate's fingerprint as text. EnsureCertificate takes a file lock, looks again and lets
 * MakePair create the key, build the certificate around it and write both as PEM files. Each file
 * is completed under a temporary name before it takes its final one. Failures come back as a text,
 * built from errno for system calls and from OpenSSL's error queue for its own.
 */
#include "doriradu/net/TlsCertificate.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovalo::doriradu {
namespace {

constexpr int kValidDays = 3650;

// The free function is part of the type, so these pointers store no deleter and stay as small as a
// raw pointer.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BigNumPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// Only a name a DNS entry can hold goes into the certificate's names.
bool IsHostName(const std::string& name) {
  // The character test matters for more than DNS: the name is pasted into a comma-separated list
  // of alternative names, where a comma or colon would be read as syntax.
  if (name.empty() || name.size() > 63) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool AddExtension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The certificate is given as both issuer and subject, as it signs itself.
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
  // X509_add_ext stores a copy, so the extension is still freed here.
  return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

CertPtr MakeCertificate(EVP_PKEY* key, const std::string& computerName) {
  CertPtr cert(X509_new());
  BigNumPtr serial(BN_new());
  // Versions count from zero: 2 means X.509 v3, the one that allows extensions. A serial of at
  // most 127 bits is a positive number that fits in 16 bytes.
  if (!cert || !serial || X509_set_version(cert.get(), 2) != 1 ||
      BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr)
    return nullptr;
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
  X509_time_adj_ex(X509_getm_notAfter(cert.get()), kValidDays, 0, nullptr);
  const std::string host = IsHostName(computerName) ? computerName : "localhost";
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1, 0);
  std::string altNames = "DNS:localhost,IP:127.0.0.1,IP:::1";
  if (host != "localhost") altNames = "DNS:" + host + "," + altNames;
  // Using the subject as issuer makes it self-signed. Signing comes last, because the signature
  // covers the names, dates, key and extensions set before it.
  if (X509_set_issuer_name(cert.get(), name) != 1 || X509_set_pubkey(cert.get(), key) != 1 ||
      !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") ||
      !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature") ||
      !AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
      !AddExtension(cert.get(), NID_subject_alt_name, altNames) ||
      X509_sign(cert.get(), key, EVP_sha256()) == 0)
    return nullptr;
  return cert;
}

// Written beside its place and renamed into it, so a reader never sees half a file.
template <typename Write>
bool WriteFileAtomically(const std::string& path, mode_t mode, Write write, std::string& error) {
  // In the same folder, and so normally on the same file system, which rename needs to replace the
  // file in one step.
  const std::string temporary = path + ".new";
  ::unlink(temporary.c_str());
  // A leftover from an interrupted run was removed above, so O_EXCL creates a new file. That way
  // mode applies from the start; an existing file would keep its old permissions.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    error = ErrnoText(temporary);
    return false;
  }
  FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) {
    ::close(fd);
    error = ErrnoText(temporary);
    return false;
  }
  const bool written = write(file) == 1;
  // fflush hands the buffered text to the kernel and fsync puts it on disk. Both come before the
  // rename, so the final name does not point to contents still unwritten.
  const bool flushed = std::fflush(file) == 0 && ::fsync(fd) == 0;
  std::fclose(file);
  if (!written || !flushed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    // A failed write callback is OpenSSL's error; flushing and renaming report through errno.
    error = written ? ErrnoText(path) : path + ": " + LastTlsError();
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool MakePair(const TlsFiles& files, const std::string& computerName, std::string& error) {
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key) {
    error = "cannot make a key: " + LastTlsError();
    return false;
  }
  CertPtr cert = MakeCertificate(key.get(), computerName);
  if (!cert) {
    error = "cannot make a certificate: " + LastTlsError();
    return false;
  }
  // The key first: a certificate is never there without its key.
  return WriteFileAtomically(
             files.key, 0600,
             [&](FILE* f) {
               // No cipher is given, so the key is stored unencrypted and needs no passphrase to
               // load; access to it rests on the 0600 mode.
               return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
             },
             error) &&
         WriteFileAtomically(
             files.cert, 0644, [&](FILE* f) { return PEM_write_X509(f, cert.get()); }, error);
}

}  // namespace

TlsFiles TlsFilesIn(const std::string& dataDir) {
  TlsFiles files;
  // An empty dataDir means the working directory: ./tls.
  files.folder = (dataDir.empty() ? std::string(".") : dataDir) + "/tls";
  files.cert = files.folder + "/cert.pem";
  files.key = files.folder + "/key.pem";
  return files;
}

bool EnsureCertificate(const TlsFiles& files, const std::string& computerName, bool& created,
                       std::string& error) {
  created = false;
  // What is there is kept: if either file exists, nothing is written and created stays false.
  if (Exists(files.cert) || Exists(files.key)) return true;
  if (::mkdir(files.folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = ErrnoText(files.folder);
    return false;
  }
  // Another Doriradu (or --print-fingerprint) on the same folder may be making it now.
  const std::string lockPath = files.folder + "/.lock";
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Waits until another holder lets go of the lock.
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    error = ErrnoText(lockPath);
    if (lock >= 0) ::close(lock);
    return false;
  }
  bool ok = true;
  // Checked again under the lock, since another process may have made the pair during the wait. In
  // that case the result is true with created still false.
  if (!Exists(files.cert) && !Exists(files.key)) {
    ok = MakePair(files, computerName, error);
    created = ok;
  }
  ::close(lock);  // also lets go of the lock
  return ok;
}

std::string CertificateFingerprint(const std::string& certPath, std::string& error) {
  FILE* file = std::fopen(certPath.c_str(), "r");
  if (file == nullptr) {
    error = ErrnoText(certPath);
    return {};
  }
  CertPtr cert(PEM_read_X509(file, nullptr, nullptr, nullptr));
  std::fclose(file);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // SHA-256 over the certificate's DER form, so the PEM layout does not affect it. Its 32 bytes
  // become 95 characters: 64 hex digits and 31 colons.
  if (!cert || X509_digest(cert.get(), EVP_sha256(), digest, &length) != 1) {
    error = certPath + ": " + LastTlsError();
    return {};
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    if (i > 0) text += ':';
    // High half first: the byte 0xA3 gives A, then 3.
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return text;
}

std::string LastTlsError() {
  // Takes the newest error and then empties this thread's queue, so a later failure does not
  // report an old one. A second call right after therefore gives the unknown error text.
  unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code == 0) return "unknown TLS error";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace tovalo::doriradu
