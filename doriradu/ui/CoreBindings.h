#pragma once
// The windows' seams bound to the core: its two queues as lists, and the ports dialog's
// changes through the remote-management handler.
#include "doriradu/core/DoriraduCore.h"
#include "doriradu/core/MobileQueue.h"
#include "doriradu/core/QueuedMessages.h"
#include "doriradu/ui/PortChanger.h"
#include "doriradu/ui/QueueSource.h"

namespace tovalo::doriradu::ui {

class QueuedMessagesSource : public QueueSource {
 public:
  explicit QueuedMessagesSource(QueuedMessages& list) : list_(list) {}
  ~QueuedMessagesSource() override { list_.setOnChange(nullptr); }
  std::size_t size() const override { return list_.size(); }
  std::string Column(std::size_t row, int column) const override;
  // The full time, which the narrow Time column cuts off.
  std::string ToolTip(std::size_t row) const override { return list_.at(row).time; }
  std::string DoubleClickText(std::size_t row) const override { return list_.DetailText(row); }
  void Remove(std::size_t row) override { list_.RemoveRow(row); }
  void SetOnChange(std::function<void()> onChange) override;

 private:
  QueuedMessages& list_;
};

class MobileQueueSource : public QueueSource {
 public:
  explicit MobileQueueSource(MobileQueue& queue) : queue_(queue) {}
  ~MobileQueueSource() override { queue_.setOnChange(nullptr); }
  std::size_t size() const override { return queue_.size(); }
  std::string Column(std::size_t row, int column) const override;
  // The mobile queue shows nothing on a double-click.
  std::string DoubleClickText(std::size_t) const override { return {}; }
  void Remove(std::size_t row) override { queue_.RemoveRow(row); }
  void SetOnChange(std::function<void()> onChange) override;

 private:
  MobileQueue& queue_;
};

// Each change becomes a "herecomesettings" record of one setting line, handled as the
// operator's; the handler's port-in-use flag is the answer.
class ManagementPortChanger : public PortChanger {
 public:
  explicit ManagementPortChanger(DoriraduCore& core) : core_(core) {}
  std::uint16_t CurrentPort(PortKind kind) const override;
  bool ChangePort(PortKind kind, const std::string& value) override;

 private:
  DoriraduCore& core_;
};

}  // namespace tovalo::doriradu::ui
