#include "app/runtime/request_queue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/runtime/deferred.h"
#include "tests/support/loop.h"

namespace {

using namespace std::chrono_literals;
using app::Deferred;
using app::RequestQueue;
using app::Task;

// One request: takes its place, records that it started, then waits until
// the test answers it (or fails it).
struct Request {
  std::string name;
  Deferred<> answer;
};

Task<void> send(RequestQueue& queue, Request& request, std::vector<std::string>& started,
                RequestQueue::Order order = RequestQueue::Order::back) {
  Task<RequestQueue::Place> entering = queue.enter(order);
  const RequestQueue::Place place = co_await entering;
  started.push_back(request.name);
  co_await request.answer;
}

void settle() { testing_support::pumpFor(20ms); }

TEST(RequestQueueTest, HoldsAtMostItsWidthAndLetsTheRestInInOrder) {
  RequestQueue queue(2);
  std::vector<std::string> started;
  std::vector<Request> requests{{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}, {"e", {}}};
  std::vector<Task<void>> tasks;
  for (auto& r : requests) tasks.push_back(send(queue, r, started));
  settle();
  EXPECT_EQ(started, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(queue.held(), 2u);
  EXPECT_EQ(queue.waiting(), 3u);

  // Each answer lets exactly the next one in.
  requests[1].answer.resolve();
  settle();
  EXPECT_EQ(started, (std::vector<std::string>{"a", "b", "c"}));
  requests[0].answer.reject(std::make_exception_ptr(std::runtime_error("refused")));
  settle();
  EXPECT_EQ(started, (std::vector<std::string>{"a", "b", "c", "d"})) << "a failed request frees its place too";
  EXPECT_EQ(queue.held(), 2u);

  for (auto& r : requests) r.answer.resolve();
  settle();
  EXPECT_EQ(started.size(), requests.size());
  EXPECT_EQ(queue.held(), 0u);
  EXPECT_EQ(queue.waiting(), 0u);
  for (auto& t : tasks) EXPECT_TRUE(t.done());
}

TEST(RequestQueueTest, UrgentRequestsGoAheadOfTheLineInTheirOwnOrder) {
  RequestQueue queue(1);
  std::vector<std::string> started;
  std::vector<Request> requests{{"busy", {}}, {"later", {}}, {"urgent 1", {}}, {"urgent 2", {}}};
  std::vector<Task<void>> tasks;
  tasks.push_back(send(queue, requests[0], started));
  tasks.push_back(send(queue, requests[1], started));
  tasks.push_back(send(queue, requests[2], started, RequestQueue::Order::front));
  tasks.push_back(send(queue, requests[3], started, RequestQueue::Order::front));
  for (auto& r : requests) {
    r.answer.resolve();
    settle();
  }
  EXPECT_EQ(started, (std::vector<std::string>{"busy", "urgent 1", "urgent 2", "later"}));
}

}  // namespace
