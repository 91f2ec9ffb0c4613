// The notices carousel's 4-second advance. It moves the carousel only while
// the tab and the carousel are on screen and nothing paused it (another tab
// shown, the window hidden, the pointer over a notice).
#include "app/screens/dash/home/home_page_state.h"

namespace app {

void HomePageState::setNoticeCarousel(Gtk::Widget* view, std::function<void(int index)> moveTo) {
  carouselView_ = view;
  moveCarousel_ = std::move(moveTo);
}

void HomePageState::restartNoticeTimer() {
  _noticeTimer.cancel();
  if (_notices.size() < 2) return;
  _noticeTimer.startRepeating(std::chrono::seconds(4), [this] { advanceCarousel(); });
}

void HomePageState::advanceCarousel() {
  if (!shown() || _noticePaused || _notices.empty()) return;
  if (carouselView_ == nullptr || !carouselView_->get_mapped()) return;
  _noticeIndex = (_noticeIndex + 1) % static_cast<int>(_notices.size());
  if (moveCarousel_) moveCarousel_(_noticeIndex);
}

}  // namespace app
