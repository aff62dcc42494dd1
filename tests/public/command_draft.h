#pragma once
// The command-language content as it stands in the tab-separated draft of public/ccl
// (commands, descriptors, rules, flags and lists), read into records and encoded into the
// definition and list files through the .amo writers, so that the content can be loaded
// by the run time before the definition compiler reads it in its final source form.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ccl/amo_writers.h"

struct draft_argument {
  std::string name;
  std::string type;  // int, double, char, text, or "any" for a variable argument list
};

struct draft_command {
  int number = -1;
  std::vector<std::string> names;
  int slot = -1;
  int dialog_slot = -1;
  std::string result;  // "", int, double, char
  int changes = 0;
  std::string rule;    // rule name, "" none
  std::string context; // "", a letter or "!"
  std::string area;
  std::vector<draft_argument> arguments;
};

struct draft_descriptor {
  int number = -1;
  std::string name;
  std::string type;
  std::map<std::string, std::string> options;  // choices, second_list, lower, upper, required ...
};

struct draft_rule {
  int number = -1;
  std::string name;
  int message = 0;
  std::string expression;  // flag names with ~ & | and parentheses
};

struct draft_list {
  int number = -1;  // -1: found by name only
  std::string name;
  bool menu = false;
  std::vector<std::pair<std::string, std::string>> items;
};

struct command_draft {
  std::vector<draft_command> commands;
  std::vector<draft_descriptor> descriptors;
  std::vector<draft_rule> rules;
  std::map<std::string, int> flags;  // name -> flag number
  std::vector<draft_list> lists;
};

// Reads the draft files of a folder; throws std::runtime_error naming file and line.
command_draft read_command_draft(const std::string& folder);

// Encoded files. Lists without a number get numbers above every numbered list, in order.
struct encoded_draft {
  amo_definition_content definitions;
  std::vector<amo_list> lists;
  std::map<std::string, int> list_numbers;  // every list by name
};
encoded_draft encode_command_draft(const command_draft& draft);
