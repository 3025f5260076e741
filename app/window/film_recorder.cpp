/*
 * Pairs an output file with the film opened on it: each Add passes a field to the film, and Finish
 * ends the film before committing the file.
 */
#include "film_recorder.h"

#include "film.h"
#include "output_file.h"

namespace {
class FilmRecorder final : public FieldRecorder {
public:
    FilmRecorder(std::unique_ptr<OutputFile> file, std::unique_ptr<Film> film)
        : file_(std::move(file)), film_(std::move(film)) {}
    bool Add(const WorldGrid& field) override { return film_->Add(field); }
    bool Finish(std::string* error) override {
        // A film that fails to finish short-circuits Commit, so the file is abandoned instead.
        const bool ok = film_->Finish(error) && file_->Commit(error);
        if (!ok) file_->Abandon();
        return ok;
    }

private:
    std::unique_ptr<OutputFile> file_;
    // Declared after file_, so destroyed first, while the file it was opened on still exists.
    std::unique_ptr<Film> film_;
};
}  // namespace

RecorderOpener FilmRecorderOpener() {
    return [](const std::string& path, std::string* error) -> std::unique_ptr<FieldRecorder> {
        const std::string ffmpeg = FindFfmpeg();
        if (ffmpeg.empty()) {
            *error = "a film needs ffmpeg, which is not on PATH (Debian: apt install ffmpeg)";
            return nullptr;
        }
        std::unique_ptr<OutputFile> file = OutputFile::Create(path, error);
        if (!file) return nullptr;
        // Moving the unique_ptr below leaves the OutputFile at the same address.
        std::unique_ptr<Film> film = Film::OpenVideo(FilmKind::Mp4, ffmpeg, *file, 1, error);
        if (!film) return nullptr;
        return std::make_unique<FilmRecorder>(std::move(file), std::move(film));
    };
}
