#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "vimo/records/result.h"

namespace vimo::core {

// The steps of putting a saved panel file in place that can fail on a real disk. The default
// does them with POSIX calls; tests replace single steps with failing ones. Each returns false
// and leaves errno set on failure.
class FileReplacer {
  public:
    virtual ~FileReplacer() = default;

    // Copies every byte of the open file from into the open file to.
    virtual bool CopyContents(int from, int to);
    virtual bool SyncFile(int fd);
    virtual bool CloseFile(int fd);
    virtual bool Rename(const std::string& from, const std::string& to);
    // Makes the rename durable; a failure here does not undo a save that is already in place.
    virtual bool SyncDirectory(const std::string& directory);
};

// One save of a panel file that loses nothing: the sections are written into a temporary file
// in the target's directory, which starts as a copy of the existing file (so that records are
// rewritten at the offsets the file already has) or empty, and the temporary file replaces the
// target only when everything succeeded. The target keeps its permission bits (and its owner
// where the system allows); a symbolic link is written through to the file it names and stays a
// link. Until Commit succeeds the previous file is untouched, and a save that fails leaves no
// file behind. A target the user may not write is refused, although the rename could replace it.
//
// Single thread; not copyable. The destructor removes the temporary file unless committed.
class PanelFileSave {
  public:
    enum class Start {
        kCopyOfTarget,  // the temporary file starts as a copy of the existing file
        kEmpty,         // it starts empty: the target is written anew
    };

    // Creates the temporary file for path. Fails (kCannotOpen, with the reason) when the
    // directory cannot hold a new file (missing, not a directory, not writable), when path is
    // no regular file, when the existing file cannot be read, or when the user may not write it.
    static records::Result<std::unique_ptr<PanelFileSave>> Begin(
        const std::string& path, FileReplacer& replacer, Start start = Start::kCopyOfTarget);
    ~PanelFileSave();
    PanelFileSave(const PanelFileSave&) = delete;
    PanelFileSave& operator=(const PanelFileSave&) = delete;

    // Where the sections are to be written.
    const std::string& TemporaryPath() const { return temporaryPath_; }
    // The file that is replaced: path with its symbolic links followed.
    const std::string& TargetPath() const { return targetPath_; }

    // Gives the temporary file the target's permission bits (and owner), flushes it to the
    // disk, closes it and renames it over the target. False, with the temporary file removed and
    // the target unchanged, when any step failed.
    bool Commit();

  private:
    struct Owner {
        uid_t uid;
        gid_t gid;
    };
    // What the saved file keeps of the target: its permission bits and, if it exists, owner.
    struct Kept {
        mode_t mode;
        std::optional<Owner> owner;
    };

    PanelFileSave(FileReplacer& replacer, std::string targetPath, std::string temporaryPath, int fd,
                  Kept kept);
    void Abandon();

    FileReplacer& replacer_;
    std::string targetPath_;
    std::string temporaryPath_;
    int fd_;
    Kept kept_;
    bool done_ = false;
};

}  // namespace vimo::core
