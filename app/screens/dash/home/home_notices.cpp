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
  changed_.connect(sigc::track_obj([carousel] { carousel->update(); }, *carousel));
  // The state keeps a bare pointer to the strip and a callback into the carousel, so both have to
  // be withdrawn before the widget dies; the unrealize handler does that.
  setNoticeCarousel(&carousel->strip(), [carousel](int index) {
    carousel->animateTo(index, std::chrono::milliseconds(400));
  });
  carousel->signal_unrealize().connect([this, carousel] {
    // Withdraws only its own registration, so an old carousel that goes late cannot unhook a newer
    // one.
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
  // _pauseNoticeTimer() cancels this wait, so a new pause within the three seconds holds.
  noticeResume_.start(std::chrono::seconds(3), [this] {
    if (shown()) _noticePaused = false;
  });
}

void HomePageState::setNoticeCarousel(Gtk::Widget* view, std::function<void(int index)> moveTo) {
  carouselView_ = view;
  moveCarousel_ = std::move(moveTo);
}

void HomePageState::restartNoticeTimer() {
  // Cancelled before the size test, so a reload that leaves fewer than two notices stops the old
  // tick too.
  _noticeTimer.cancel();
  if (_notices.size() < 2) return;
  _noticeTimer.startRepeating(std::chrono::seconds(4), [this] { advanceCarousel(); });
}

void HomePageState::advanceCarousel() {
  if (!shown() || _noticePaused || _notices.empty()) return;
  if (carouselView_ == nullptr || !carouselView_->get_mapped()) return;
  // With three notices, index 2 goes on to 0. The emptiness test above keeps the divisor from
  // being zero, and the remainder also brings an index left over from a longer list back into
  // range.
  _noticeIndex = (_noticeIndex + 1) % static_cast<int>(_notices.size());
  if (moveCarousel_) moveCarousel_(_noticeIndex);
}

}  // namespace app
