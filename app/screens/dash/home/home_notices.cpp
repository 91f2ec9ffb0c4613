// The notices carousel's 4-second advance. It moves the carousel only while
// the tab and the carousel are on screen and nothing paused it (another tab
// shown, the window hidden, the pointer over a notice).
#include "app/components/shell/sheet_layer.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/notice_carousel.h"
#include "app/screens/dash/home/notice_detail_sheet.h"

namespace app {

Gtk::Widget* HomePageState::_buildNoticeCarousel(double s) {
  auto* carousel = Gtk::manage(new NoticeCarousel(*this, s));
  setNoticeCarousel(&carousel->strip(), [carousel](int index) {
    carousel->animateTo(index, std::chrono::milliseconds(400));
  });
  carousel->signal_unrealize().connect([this, carousel] {
    if (carouselView_ == &carousel->strip()) setNoticeCarousel(nullptr, nullptr);
  });
  return carousel;
}

Task<void> HomePageState::_showNoticeDetail(nlohmann::json notice) {
  auto build = [notice](SheetHandle&) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<NoticeDetailSheet>(notice);
  };
  Task<std::optional<bool>> showing = showAppBottomSheet<bool>(page_, build);
  co_await showing;
}

void HomePageState::_resumeNoticeTimer() {
  noticeResume_.start(std::chrono::seconds(3), [this] {
    if (shown()) noticePaused_ = false;
  });
}

void HomePageState::setNoticeCarousel(Gtk::Widget* view, std::function<void(int index)> moveTo) {
  carouselView_ = view;
  moveCarousel_ = std::move(moveTo);
}

void HomePageState::setNoticeIndex(int index) {
  if (index == noticeIndex_) return;
  noticeIndex_ = index;
  noticesChanged_.emit();
}

void HomePageState::restartNoticeTimer() {
  noticeTimer_.cancel();
  if (notices_.size() < 2) return;
  noticeTimer_.startRepeating(std::chrono::seconds(4), [this] { advanceCarousel(); });
}

void HomePageState::advanceCarousel() {
  if (!shown() || noticePaused_ || notices_.empty()) return;
  if (carouselView_ == nullptr || !carouselView_->get_mapped()) return;
  noticeIndex_ = (noticeIndex_ + 1) % static_cast<int>(notices_.size());
  if (moveCarousel_) moveCarousel_(noticeIndex_);
}

}  // namespace app
