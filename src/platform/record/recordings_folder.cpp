/*
 * Gives each session's recording a name made from its UTC start time, opens it in the folder and
 * then removes the oldest beyond the number kept. The names are the only index:
 * recording_file_name writes the form that read_recording_name checks, so the two must change
 * together or recordings stop being counted and removed. A session removes old files only after
 * its own new file was accepted, so a failed start deletes nothing.
 */
#include "platform/record/recordings_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/message_text.h"
#include "platform/record/record_file.h"
#include "platform/record/session_record.h"

namespace fs = std::filesystem;

namespace {

// 'd' stands for a digit, every other character for itself.
const char stamp_form[] = "dddd-dd-ddTdd-dd-dd-ddd";
const std::size_t stamp_size = sizeof stamp_form - 1;
const std::string extension = ".script";

// A recording's name read back: its start and its counter; false for any
// other file, which is the player's and never touched.
bool read_recording_name(const std::string &name, std::string &stamp, long &counter)
{
    // Checked first, so the subtractions cannot wrap and the stamp loop stays within the name.
    if (name.size() < stamp_size + extension.size() ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    for (std::size_t i = 0; i < stamp_size; ++i) {
        bool digit = name[i] >= '0' && name[i] <= '9';
        if (stamp_form[i] == 'd' ? !digit : name[i] != stamp_form[i])
            return false;
    }
    stamp = name.substr(0, stamp_size);
    std::string rest = name.substr(stamp_size, name.size() - stamp_size - extension.size());
    counter = 1;
    if (rest.empty())
        return true;
    // An underscore and one to nine digits, so the counter fits a 32-bit long. A leading zero is
    // refused: _2 is read, _02 is not.
    if (rest.size() < 2 || rest.size() > 10 || rest[0] != '_' || rest[1] == '0')
        return false;
    counter = 0;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] < '0' || rest[i] > '9')
            return false;
        counter = counter * 10 + (rest[i] - '0');
    }
    return true;
}

session_start start_now()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    int millisecond = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // Read at start-up, before any other thread runs.
    std::tm utc = *std::gmtime(&seconds);
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
            utc.tm_sec, millisecond};
}

// Makes `folder` and the folders above it up to `made_below`, which must be
// there; private to the player where the system has modes. False with why not.
bool make_folders(const fs::path &folder, const fs::path &made_below, std::string &why)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return true;
    // Stops the climb at the folder that must exist, or at a root, whose parent is itself. With
    // only /h there, /h/a/b climbs to /h, then a and b are made on the way back.
    if (folder == made_below || !folder.has_parent_path() || folder.parent_path() == folder) {
        why = "there is no such folder";
        return false;
    }
    if (!make_folders(folder.parent_path(), made_below, why))
        return false;
    // symlink_status looks at the link itself, so a link to nothing counts as present and is
    // reported here, before create_directory is tried.
    if (fs::exists(fs::symlink_status(folder, error)) && !fs::is_directory(folder, error)) {
        why = shown_text(folder.string()) + " is not a folder";
        return false;
    }
    // False without an error means the folder is there after all, made by another process since
    // the check, and counts as success.
    if (!fs::create_directory(folder, error) && error) {
        why = shown_text(folder.string()) + ": " + error.message();
        return false;
    }
    fs::permissions(folder, fs::perms::owner_all, error);
    return true;
}

} // namespace

std::string recording_file_name(const session_start &start, int counter)
{
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%02d-%02dT%02d-%02d-%02d-%03d", start.year,
                  start.month, start.day, start.hour, start.minute, start.second,
                  start.millisecond);
    std::string text = name;
    if (counter > 1)
        text += "_" + std::to_string(counter);
    return text + extension;
}

std::vector<std::string> recordings_to_remove(const std::vector<std::string> &names,
                                              std::size_t kept)
{
    struct recording {
        std::string stamp;
        long counter;
        std::string name;
    };
    std::vector<recording> found;
    for (const std::string &name : names) {
        recording r{"", 0, name};
        if (read_recording_name(name, r.stamp, r.counter))
            found.push_back(r);
    }
    // Stamps have a fixed width, so text order is time order. Counters compare as numbers, since
    // as text _10 would come before _2.
    std::sort(found.begin(), found.end(), [](const recording &a, const recording &b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.counter < b.counter;
    });
    std::vector<std::string> old;
    // Adding kept, not subtracting it, avoids wrapping below zero: 3 found with 20 kept picks
    // none, 22 found picks the first two.
    for (std::size_t i = 0; i + kept < found.size(); ++i)
        old.push_back(found[i].name);
    return old;
}

void remove_old_recordings(const std::string &folder, std::size_t kept)
{
    std::error_code error;
    std::vector<std::string> names;
    // The names are gathered before any file goes, so removal cannot disturb the listing; a folder
    // that cannot be opened gives no names.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(entry->path().filename().string());
    // A file a running game records into stays; it is old only once that
    // game has ended, and goes with a later session's start.
    for (const std::string &name : recordings_to_remove(names, kept))
        record_file_remove_unless_held((fs::path(folder) / name).string().c_str());
}

void record_session_into(const std::string &folder, const std::string &made_below)
{
    auto not_recorded = [](const std::string &where, const std::string &why) {
        print_message(shown_text(where) + ": " + why + "; this session is not recorded");
    };
    std::string why;
    if (!make_folders(folder, made_below, why))
        return not_recorded(folder, "cannot make the folder (" + why + ")");
    session_start start = start_now();
    // Two games started in the same millisecond take the next counter.
    for (int counter = 1; counter <= 100; ++counter) {
        std::string path = (fs::path(folder) / recording_file_name(start, counter)).string();
        if (session_record_new_file(path, why))
            return remove_old_recordings(folder, recordings_kept);
        // An empty reason moves on to the next counter; a stated one ends the attempts.
        if (!why.empty())
            return not_recorded(path, why);
    }
    not_recorded(folder, "a hundred sessions started in the same millisecond");
}
