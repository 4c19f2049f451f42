// The notices and questions of the lower layers as text: while a
// RecordedNotices lives they are recorded instead of shown, one string per
// notice or question (its two lines joined by a blank), and each question
// is answered by the next of the answers given (yes once they run out).
// The progress boxes show nothing meanwhile.
#pragma once
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "services/notices.h"

struct RecordedNotices {
  std::vector<std::string> notices, questions;
  std::deque<bool> answers;

  explicit RecordedNotices(std::initializer_list<bool> answersToGive = {}) : answers(answersToGive) {
    Current() = this;
    before = InstallNoticeHooks({Notice, Question, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  }
  ~RecordedNotices() {
    InstallNoticeHooks(before);
    Current() = nullptr;
  }
  RecordedNotices(const RecordedNotices&) = delete;
  RecordedNotices& operator=(const RecordedNotices&) = delete;

 private:
  NoticeHooks before;
  static RecordedNotices*& Current() {
    static RecordedNotices* current = nullptr;
    return current;
  }
  static std::string Joined(const char* line1, const char* line2) {
    return line2 ? std::string(line1) + " " + line2 : std::string(line1);
  }
  static void Notice(const char* line1, const char* line2) { Current()->notices.push_back(Joined(line1, line2)); }
  static bool Question(const char* line1, const char* line2) {
    RecordedNotices* r = Current();
    r->questions.push_back(Joined(line1, line2));
    if (r->answers.empty()) return true;
    const bool answer = r->answers.front();
    r->answers.pop_front();
    return answer;
  }
};
