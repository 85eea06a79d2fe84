#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tovalo::manager {

enum class MessageIcon { None, Information, Question, Critical };

// The login panel's boxes the core may hand the focus to.
enum class LoginBox { Name, Password };

// Everything the Manager's core asks of the world outside it: the connection to the
// Doriradu, the settings store, and the windows that render the core's state. The app
// implements it over Qt; the tests record the calls.
class ManagerHost {
 public:
  virtual ~ManagerHost() = default;

  // ---- The connection ----
  // Starts connecting; the outcome comes back as OnConnected or OnSocketError.
  virtual void OpenConnection(const std::string& hostName, std::uint16_t port) = 0;
  virtual void Send(std::string_view record) = 0;
  // The Manager's own close: no "Connection Lost" follows it.
  virtual void CloseConnection() = 0;
  // The connection is encrypted (users' passwords may travel on it).
  virtual bool Encrypted() { return false; }
  // Ends the program once everything handed to Send has left.
  virtual void EndProgram() = 0;

  // ---- The settings store ----
  virtual void StoreManagerPort(const std::string& portText) = 0;

  // ---- The windows ----
  virtual void ShowMessage(MessageIcon icon, const std::string& title, const std::string& text) = 0;
  virtual void SetBusy(bool busy) = 0;  // the hourglass pointer
  virtual void SelectLoginBox(LoginBox box) = 0;
  virtual void ShowTabPanel() = 0;  // "accepted": the login panel gives way
  virtual void ShowStatus(const std::string& text, bool red) = 0;
  virtual void EnableEditing(bool on) = 0;
  virtual void DirectoryChanged() = 0;  // rows added, removed or renamed; settings filled
  virtual void ConnectedChanged() = 0;  // only the Connected column changed
  virtual void SetLoginPassword(const std::string& password) = 0;
  // "optionsdump" from the Doriradu: the text to save and offer.
  virtual void SaveOptionsDump(const std::string& text) = 0;
};

}  // namespace tovalo::manager
