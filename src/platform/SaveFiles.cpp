// Save files in a folder, and the stand-in that refuses when the game has no place for them.
#include "platform/SaveFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/Locale.h"

namespace plat {
// The extern declarations in the header give these three external linkage although they are const,
// so they must stay outside the unnamed namespace.
const Str kBrowserDownloads{"saveFiles.browserDownloads", "浏览器的下载（{name}）"};
const Str kFileTooLarge{"saveFiles.tooLarge", "存档文件太大：{file}"};
const Str kPickedUnreadable{"saveFiles.pickedUnreadable", "读不出存档文件 {file}"};
namespace {
const Str kNoFolder{"saveFiles.noFolder", "没有可以放存档文件的文件夹"};
const Str kCannotWrite{"saveFiles.cannotWrite", "不能写入 {file}（{why}）"};
const Str kNotFound{"saveFiles.notFound", "找不到存档文件 {file}"};
const Str kCannotRead{"saveFiles.cannotRead", "读不出存档文件 {file}（{why}）"};
}  // namespace
}  // namespace plat

namespace plat {

namespace {

class NoSaveFiles : public SaveFiles {
 public:
  bool Offer(const std::string&, const std::string&, std::string&, std::string& why) override {
    why = kNoFolder();
    return false;
  }
  // The callback runs before Ask returns, so a caller must have its own state ready first.
  void Ask(const std::string&, Done done) override { done(std::nullopt, kNoFolder()); }
};

class FolderFiles : public SaveFiles {
 public:
  explicit FolderFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
  bool Offer(const std::string& name, const std::string& text, std::string& where, std::string& why) override {
    std::filesystem::path file = folder_ / name;
    if (!WriteFileWhole(file, text, why)) return false;
    where = file.string();
    return true;
  }
  void Ask(const std::string& name, Done done) override {
    // ReadFileUpTo sets this only on failure, so with a text the callback gets an empty reason.
    std::string why;
    std::optional<std::string> text = ReadFileUpTo(folder_ / name, kSaveFileLimit, why);
    done(std::move(text), why);
  }

 private:
  std::filesystem::path folder_;
};

std::unique_ptr<SaveFiles> g_files;

// Reads errno, so call it straight after the failing call, before another library call can change
// it.
std::string SystemWords() { return std::strerror(errno); }

}  // namespace

SaveFiles& SaveFiles::Get() {
  if (!g_files) g_files = std::make_unique<NoSaveFiles>();
  return *g_files;
}

void SaveFiles::Use(std::unique_ptr<SaveFiles> files) { g_files = std::move(files); }

std::unique_ptr<SaveFiles> FolderSaveFiles(const std::filesystem::path& folder) {
  return std::make_unique<FolderFiles>(folder);
}

bool WriteFileWhole(const std::filesystem::path& file, const std::string& text, std::string& why) {
  // The temporary file sits beside the target ("a.json" gives "a.json.part"), which keeps the
  // rename within one folder.
  std::filesystem::path part = file;
  part += ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) {
    why = kCannotWrite({{"file", file.string()}, {"why", SystemWords()}});
    return false;
  }
  // The order matters: stdio's buffer, then the system, then the disk, all before the rename, so
  // the final name is not given to unwritten data. The chain stops at the first failure, leaving
  // that call's errno for the next line.
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
  std::string words = ok ? "" : SystemWords();
  // fclose stands first so that the stream is closed even when ok is already false.
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(part.c_str(), file.c_str()) != 0) {
    ok = false;
    words = SystemWords();
  }
  if (!ok) {
    std::remove(part.c_str());
    why = kCannotWrite({{"file", file.string()}, {"why", words.empty() ? SystemWords() : words}});
  }
  return ok;
}

std::optional<std::string> ReadFileUpTo(const std::filesystem::path& file, size_t limit, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    why = kNotFound({{"file", file.string()}});
    return std::nullopt;
  }
  auto size = std::filesystem::file_size(file, ec);
  // The limit itself is allowed: with kSaveFileLimit, 16,777,216 bytes pass and one more is
  // refused, before the buffer is allocated.
  if (ec || size > limit) {
    why = kFileTooLarge({{"file", file.string()}});
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text(static_cast<size_t>(size), '\0');
  // Fewer bytes than were measured count as a failure, so a file that shrank meanwhile is not
  // returned in part. An empty file reads zero bytes and gives an empty string, not nullopt.
  if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) {
    why = kCannotRead({{"file", file.string()}, {"why", SystemWords()}});
    return std::nullopt;
  }
  return text;
}

}  // namespace plat
