// decimatePolyline (plot_decimation.h) fed one point at a time: a day-long series is reduced to
// its columns while it is mapped, without first building a polygon of every beat.
#pragma once

#include <QPointF>
#include <QPolygonF>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace rythmora::plot {

class ColumnDecimator {
  public:
    // Columns one point wide, counted from x = 0, as decimatePolyline's default.
    void push(QPointF p) {
        ++count_;
        // Until more than four points have come, all of them are kept as they are.
        if (count_ <= 4) few_[count_ - 1] = p;
        const int64_t c = column(p.x());
        if (!open_ || c != column_) {
            flush();
            open_ = true;
            column_ = c;
            first_ = lo_ = hi_ = last_ = {p, index_};
        } else {
            if (p.y() < lo_.point.y()) lo_ = {p, index_};
            if (p.y() > hi_.point.y()) hi_ = {p, index_};
            last_ = {p, index_};
        }
        ++index_;
    }

    QPolygonF finish() {
        if (count_ <= 4) {
            QPolygonF all;
            for (int64_t i = 0; i < count_; ++i)
                all.push_back(few_[i]);
            return all;
        }
        flush();
        open_ = false;
        return std::move(out_);
    }

  private:
    struct Indexed {
        QPointF point;
        int64_t index = 0;
    };

    static int64_t column(double x) {
        const double c = std::floor(x);
        if (std::isnan(c)) return std::numeric_limits<int64_t>::min();
        if (c >= 9.0e18) return std::numeric_limits<int64_t>::max();
        if (c <= -9.0e18) return std::numeric_limits<int64_t>::min() + 1;
        return static_cast<int64_t>(c);
    }

    void flush() {
        if (!open_) return;
        // In index order, each index once: first, lowest and highest in their order, last.
        const Indexed &a = lo_.index <= hi_.index ? lo_ : hi_;
        const Indexed &b = lo_.index <= hi_.index ? hi_ : lo_;
        int64_t previous = -1;
        for (const Indexed *k : std::initializer_list<const Indexed *>{&first_, &a, &b, &last_}) {
            if (k->index == previous) continue;
            out_.push_back(k->point);
            previous = k->index;
        }
        open_ = false;
    }

    QPolygonF out_;
    QPointF few_[4];
    int64_t count_ = 0;
    int64_t index_ = 0;
    bool open_ = false;
    int64_t column_ = 0;
    Indexed first_, lo_, hi_, last_;
};

} // namespace rythmora::plot
