#pragma once

#include "app/document/EntryTable.h"

#include <QFrame>
#include <QSlider>

#include <array>
#include <optional>
#include <vector>

class QLabel;

// The navigation bar over the section panels: a status box for each of the 54
// entries, the track that marks the current entry, and under them the
// sections' labels with a separator picture between every two sections. It
// lays itself out to fit its width and tells which entry the writer picked;
// what picking means is the window's business.
namespace pv {

class StatusBox;

// The track under the boxes. Its value is the current entry; its handle is
// drawn under that entry's box wherever the boxes stand, also where a wide
// section (the formula, with its label) breaks their even spacing.
class NavigationTrack final : public QSlider
{
public:
    explicit NavigationTrack(QWidget *parent);
    // The handle's centre for each entry, from the track's left edge.
    void SetHandleCentres(std::vector<int> centres);
    int HandleLength() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<int> m_centres;
};

class NavigationBar final : public QFrame
{
    Q_OBJECT
public:
    explicit NavigationBar(QWidget *parent);

    NavigationTrack *Track() const { return m_track; }
    const std::vector<StatusBox *> &Boxes() const { return m_boxes; }

    // Every box green for a filled entry and red for an empty one; all in the
    // button colour while the bar itself is switched off (nothing open). A bar
    // disabled only with what holds it, for a while, still shows the entries.
    void ShowFilled(const std::array<bool, kEntryCount> &filled);
    // Places boxes, track, labels and pictures for the bar's width; the labels
    // are larger in a window that fills most of its screen.
    void LayOut(bool largeLabels);
    bool LargeLabels() const { return m_largeLabels; }
    // The separator pictures drawn for a dark or a light look.
    void LoadPictures(bool dark);

    // The entry whose box column holds the point (bar coordinates), if any.
    std::optional<int> EntryAt(const QPoint &point) const;
    // The narrowest width at which every box and label still fits.
    int NarrowestWidth() const;

signals:
    // A box was clicked, or the mouse dragged over the boxes.
    void entryPicked(int index);
    // A section's label or act label was clicked: its first entry.
    void sectionPicked(int firstEntry);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Geometry;
    Geometry Plan(int boxSize, int gap) const;
    void Place(const Geometry &geometry);

    NavigationTrack *m_track = nullptr;
    std::vector<StatusBox *> m_boxes;
    std::array<QLabel *, kSectionCount> m_sectionLabels{};
    std::array<QLabel *, kSectionCount> m_actLabels{};  // null where a section has none
    std::array<QLabel *, kSectionCount> m_pictures{};   // in front of each section but the first
    std::array<bool, kEntryCount> m_filled{};
    bool m_largeLabels = false;
};

} // namespace pv
