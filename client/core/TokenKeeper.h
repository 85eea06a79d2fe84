#pragma once
// Where the client keeps its log-in token between runs (never the password).
#include <string>

namespace tovalo::client {

// One token per Doriradu and login name; the platform decides where it lives.
class TokenKeeper {
 public:
  virtual ~TokenKeeper() = default;
  // The kept token, empty when there is none.
  virtual std::string Load(const std::string& server, const std::string& login) = 0;
  virtual void Save(const std::string& server, const std::string& login,
                    const std::string& token) = 0;
  virtual void Forget(const std::string& server, const std::string& login) = 0;
};

}  // namespace tovalo::client
