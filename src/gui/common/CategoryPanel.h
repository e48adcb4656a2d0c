#pragma once
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace ordinor {

// The clickable title strip of a category panel.
class CategoryHeader final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CategoryHeader(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

// A group of controls under a header that folds them away when clicked. The controls are the panel's
// own children, placed below the header (their y is counted from the panel's top edge).
class CategoryPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int Header_Height = 24;

    explicit CategoryPanel(QWidget* parent = nullptr);

    void Set_Caption(const QString& caption);
    QString Caption() const;
    CategoryHeader* Header() const { return header_; }

    bool Is_Expanded() const { return expanded_; }
    void Set_Expanded(bool expanded);

    // Height of the content below the header while expanded.
    void Set_Content_Height(int height);
    int Content_Height() const { return content_height_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Apply_Height();

    CategoryHeader* header_;
    bool expanded_ = true;
    int content_height_ = 0;
    // The controls folded away, so that unfolding shows exactly these again.
    std::vector<QPointer<QWidget>> folded_;
};

} // namespace ordinor
