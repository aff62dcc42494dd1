// Choices offered for command arguments: image files, source files, slider sets and the
// lens's wavelengths; and the confirmation before a help topic opens.
#pragma once

int list_image_files_command();
int list_source_files_command();
int list_slider_files_command();
int list_wavelengths_command();
int help_topic_command();
