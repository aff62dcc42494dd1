// The English texts and dialogs of the update check.
#include <iterator>

#include "kerusvc/ResourceTable.h"

namespace {

const QevResourceString strings[] = {
    {7622, "Check for updates when KERU starts"},
    {7739, "The download did not complete. Please try again later."},
    {7741, "The update server could not be reached. Please try again later."},
    {7742, "The update information on the server could not be read."},
    {7743, "The update server sent the request to another address; redirects are refused."},
    {7744,
     "The update server could not be reached securely: no trusted secure connection to it could be made. "
     "Please try again later."},
    {7767, "No installer is available for download at this time."},
    {7906, "%s has downloaded and verified the new release of %s."},
    {7907,
     "%s has downloaded and verified the new release. What is new:\n\n%s\n\nThe installer replaces "
     "your current %s."},
    {33115, "Downloading the update. Please wait..."},
};

const QevResourceControl download_controls[] = {
    {qev_control_static, -1, "", 7, 7, 230, 18},
    {qev_control_progress_bar, 1476, "", 7, 28, 230, 10},
    {qev_control_button, 2, "Cancel", 97, 44, 50, 14},
};

const QevResourceControl confirm_controls[] = {
    {qev_control_static, 1484, "", 7, 7, 230, 32},
    {qev_control_check_box, 2782, "", 7, 44, 230, 10},
    {qev_control_default_button, 1, "OK", 67, 60, 50, 14},
    {qev_control_button, 2, "Cancel", 127, 60, 50, 14},
};

// While the version file is on its way: Esc or Cancel ends the check.
const QevResourceControl checking_controls[] = {
    {qev_control_static, -1, "Looking for a newer release of KERU. Esc stops the check.", 7, 7, 230, 10},
    {qev_control_progress_bar, 1476, "", 7, 22, 230, 10},
    {qev_control_button, 2, "Cancel", 97, 38, 50, 14},
};

const QevResourceControl suppressible_controls[] = {
    {qev_control_static, 5002, "", 7, 7, 300, 16},
    {qev_control_check_box, 5003, "", 7, 28, 300, 10},
    {qev_control_default_button, 1, "OK", 132, 44, 50, 14},
};

const QevResourceDialog dialogs[] = {
    {443, "Download", 244, 64, download_controls, 3},
    {444, "Download", 244, 80, confirm_controls, 4},
    {445, "Check for Updates", 244, 60, checking_controls, 3},
    {5001, "", 314, 64, suppressible_controls, 3},
};

// The counts follow the tables, so that a text added to one is found.
const QevResourceTable table = {qev_resource_format, strings, static_cast<int>(std::size(strings)), dialogs,
                                static_cast<int>(std::size(dialogs))};

}  // namespace

extern "C" __attribute__((visibility("default"))) const QevResourceTable* QevGetResourceTable(void) { return &table; }
