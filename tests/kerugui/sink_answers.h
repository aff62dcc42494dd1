#pragma once
// A test's own answer to the questions and plain boxes that reach the installed report sink:
// the other entries stay as installed. Each test ends with the sink's entries as they were
// before it set them.

#include <gtest/gtest.h>

#include "base/report_sink.h"

namespace sink_answers_detail {

inline int (*saved_box)(const char*) = nullptr;
inline int (*set_box)(const char*) = nullptr;
inline bool (*saved_question)(const char*) = nullptr;
inline bool (*set_question)(const char*) = nullptr;

template <class F>
void replace(F report_sink::*entry, F with, F& saved, F& set) {
  report_sink s = current_report_sink();
  if (!set) saved = s.*entry;
  set = with;
  s.*entry = with;
  set_report_sink(s);
}

template <class F>
void restore(F report_sink::*entry, F& saved, F& set) {
  report_sink s = current_report_sink();
  if (set && s.*entry == set) {
    s.*entry = saved;
    set_report_sink(s);
  }
  set = nullptr;
}

class listener : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    restore(&report_sink::text_box, saved_box, set_box);
    restore(&report_sink::question, saved_question, set_question);
  }
};
inline const bool listening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new listener);
  return true;
}();

}  // namespace sink_answers_detail

// A fixture that installs another sink during a test keeps the test's answers in it.
inline void keep_sink_answers() {
  using namespace sink_answers_detail;
  report_sink s = current_report_sink();
  if (set_box) {
    saved_box = s.text_box;
    s.text_box = set_box;
  }
  if (set_question) {
    saved_question = s.question;
    s.question = set_question;
  }
  set_report_sink(s);
}

// Plain boxes (the run time's reports before the main loop) go to box, which returns the
// button pressed.
inline void record_text_boxes(int (*box)(const char* text)) {
  sink_answers_detail::replace(&report_sink::text_box, box, sink_answers_detail::saved_box,
                               sink_answers_detail::set_box);
}
// OK/Cancel questions go to question, which returns true for OK.
inline void answer_questions(bool (*question)(const char* text)) {
  sink_answers_detail::replace(&report_sink::question, question, sink_answers_detail::saved_question,
                               sink_answers_detail::set_question);
}
