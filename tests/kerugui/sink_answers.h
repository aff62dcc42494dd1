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
inline bool (*saved_loss_question)(const char*) = nullptr;
inline bool (*set_loss_question)(const char*) = nullptr;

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

template <class F>
void keep(report_sink& s, F report_sink::*entry, F& saved, F& set) {
  if (set) {
    saved = s.*entry;
    s.*entry = set;
  }
}

class listener : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    restore(&report_sink::text_box, saved_box, set_box);
    restore(&report_sink::question, saved_question, set_question);
    restore(&report_sink::loss_question, saved_loss_question, set_loss_question);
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
  keep(s, &report_sink::text_box, saved_box, set_box);
  keep(s, &report_sink::question, saved_question, set_question);
  keep(s, &report_sink::loss_question, saved_loss_question, set_loss_question);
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
// Questions whose OK loses data go to question, which returns true for OK.
inline void answer_loss_questions(bool (*question)(const char* text)) {
  sink_answers_detail::replace(&report_sink::loss_question, question, sink_answers_detail::saved_loss_question,
                               sink_answers_detail::set_loss_question);
}
