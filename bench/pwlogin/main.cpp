// Logins over the encrypted client port, for comparing token logins with logins of users
// without a password (bench/run-password-logins.sh drives it).
//   pwlogin prepare DATA_DIR CLIENT_PORT TLS_PORT MANAGER_PORT MANAGER_TLS_PORT USERS
//           [tokens|passwords|none]   writes config.tvl (and Tokens.dat) and prints the
//                                     tokens, one a line, to standard output
//   pwlogin login TLS_PORT USERS THREADS [TOKENS_FILE|-] [PASSWORD]
//                                     logs every user in once; prints the time taken
//   pwlogin trickle TLS_PORT USERS PER_SECOND SECONDS PASSWORD
//                                     password logins at a steady rate
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "common/ini/IniTab.h"
#include "common/wire/PasswordMessages.h"
#include "doriradu/core/TokenStore.h"
#include "doriradu/security/PasswordHash.h"
#include "doriradu/security/TokenCrypto.h"

namespace {

using namespace tovalo;
using Clock = std::chrono::steady_clock;

std::string Login(int i) { return "pw-user-" + std::to_string(i); }
std::string Station(int i) { return "WS" + std::to_string(i); }

std::string Hex(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : text) out += {kDigits[b >> 4], kDigits[b & 15]};
  return out;
}

int Prepare(char** argv, int users, const std::string& kind) {
  const std::string dir = argv[2];
  const std::string path = dir + "/config.tvl";
  ini::IniTab engine(ini::IniTabMode::Doriradu);
  engine.Write("#General", "ServerPort", argv[3], path);
  engine.Write("#General", "ServerTlsPort", argv[4], path);
  engine.Write("#General", "ServerManagerPort", argv[5], path);
  engine.Write("#General", "ServerManagerTlsPort", argv[6], path);
  // One hash for every user: making 5,000 would take minutes and prove nothing.
  const std::string hash = kind == "none" ? "" : doriradu::HashPassword("bench-password");
  std::tm local{};
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &local);
  const std::int64_t seconds =
      doriradu::SecondsOf({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec});
  std::string tokensDat;
  for (int i = 0; i < users; ++i) {
    engine.Write(Login(i), "Alias", Login(i), path);
    if (!hash.empty()) engine.Write(Login(i), "PasswordHash", hash, path);
    if (kind == "tokens") {
      const std::string token = doriradu::NewTokenHex();
      std::cout << token << '\n';
      tokensDat += doriradu::Sha256Hex(token) + ' ' + Hex(Login(i)) + ' ' + Hex(Station(i)) + ' ' +
                   std::to_string(seconds) + '\n';
    }
  }
  engine.Save(path);
  if (kind == "tokens") std::ofstream(dir + "/Tokens.dat", std::ios::binary) << tokensDat;
  return 0;
}

// One login over TLS: true once "accepted" arrived.
bool LogInOnce(SSL_CTX* context, int port, const std::string& iam) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  bool accepted = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    if (SSL_connect(ssl) == 1 && SSL_write(ssl, iam.data(), static_cast<int>(iam.size())) > 0) {
      std::string received;
      char buffer[16384];
      for (int n; !accepted && (n = SSL_read(ssl, buffer, sizeof buffer)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(n));
        accepted = received.find("accepted") != std::string::npos;
        if (received.find("rejected") != std::string::npos) break;
      }
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  ::close(fd);
  return accepted;
}

SSL_CTX* ClientContext() {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);  // a benchmark on loopback
  return context;
}

std::string IamFor(int i, const std::vector<std::string>& tokens, const std::string& password) {
  wire::Credential credential;
  if (!tokens.empty()) credential = {wire::Credential::Kind::Token, tokens[i]};
  if (!password.empty()) credential = {wire::Credential::Kind::Password, password};
  return wire::BuildIamWith(Login(i), Station(i), credential);
}

int RunLogins(int port, int users, int threads, const std::vector<std::string>& tokens,
              const std::string& password) {
  SSL_CTX* context = ClientContext();
  std::atomic<int> next{0}, failed{0};
  const auto start = Clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (int i; (i = next++) < users;)
        if (!LogInOnce(context, port, IamFor(i, tokens, password))) ++failed;
    });
  for (std::thread& worker : workers) worker.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%d logins in %.3f s (%.0f per second), %d failed\n", users, seconds, users / seconds,
              failed.load());
  SSL_CTX_free(context);
  return failed == 0 ? 0 : 1;
}

// Each login on a thread of its own, started on time whatever the earlier ones wait for:
// the key derivation runs one check at a time, so answers may come later than the rate.
int Trickle(int port, int users, int perSecond, int seconds, const std::string& password) {
  SSL_CTX* context = ClientContext();
  const auto start = Clock::now();
  std::atomic<int> failed{0};
  std::vector<std::thread> logins;
  for (int n = 0; n < perSecond * seconds; ++n) {
    std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000LL * n / perSecond));
    logins.emplace_back([&, n] {
      if (!LogInOnce(context, port, IamFor(n % users, {}, password))) ++failed;
    });
  }
  for (std::thread& login : logins) login.join();
  std::printf("%d password logins, %d failed\n", perSecond * seconds, failed.load());
  SSL_CTX_free(context);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "prepare" && argc >= 8)
    return Prepare(argv, std::atoi(argv[7]), argc > 8 ? argv[8] : "none");
  if (mode == "login" && argc >= 5) {
    std::vector<std::string> tokens;
    if (argc > 5 && std::string(argv[5]) != "-") {
      std::ifstream in(argv[5]);
      for (std::string line; std::getline(in, line);) tokens.push_back(line);
    }
    return RunLogins(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), tokens,
                     argc > 6 ? argv[6] : "");
  }
  if (mode == "trickle" && argc >= 7)
    return Trickle(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                   argv[6]);
  std::fprintf(stderr, "usage: see the head of bench/pwlogin/main.cpp\n");
  return 2;
}
