/*
 * Reduces a copy of the augmented matrix to the identity, leaving the solution in the last column.
 * Pivoting swaps entries of the row and column maps instead of moving matrix data, so elimination
 * must address elements through Entry. Solve runs the whole sequence and finally undoes the column
 * order.
 */
#include "foundation/math/SimEqSolver.h"

#include <cmath>
#include <utility>

namespace MathHelper {

void SimEqSolver::SetNumRowsColumns(int nr, int nc) {
  if (nr == _nr && nc == _nc) return;
  _nr = nr < 0 ? 0 : nr;
  _nc = nc < 0 ? 0 : nc;
  _lm = FloatMatrix(_nr, _nc);
  _rm.assign(static_cast<size_t>(_nr), 0);
  _cm.assign(static_cast<size_t>(_nc), 0);
  _cmi.assign(static_cast<size_t>(_nc), 0);
  _sv.assign(static_cast<size_t>(_nr), 0.0f);
}

void SimEqSolver::Initialise(const FloatMatrix& m) {
  SetNumRowsColumns(m.Rows(), m.Columns());
  _lm = m;
  // The maps are reset even when the size is unchanged, since the previous Solve left them
  // permuted.
  for (int i = 0; i < _nr; ++i) _rm[static_cast<size_t>(i)] = i;
  for (int j = 0; j < _nc; ++j) _cm[static_cast<size_t>(j)] = j;
  _pr = -1;
  _pc = -1;
  _pv = 0;
}

void SimEqSolver::FindPivot(int sr) {
  _pr = -1;
  _pc = -1;
  _pv = 0;
  float best = 0;
  for (int i = sr; i < _nr; ++i) {
    // Stops before the right-hand side, which must never become a pivot column.
    for (int j = sr; j < _nr; ++j) {
      const float value = Entry(i, j);
      if (std::fabs(value) > best) {
        best = std::fabs(value);
        _pr = i;
        _pc = j;
        _pv = value;
      }
    }
  }
}

const std::vector<float>* SimEqSolver::Solve(const FloatMatrix& m) {
  Initialise(m);
  // Only square systems: the pivot search covers the first nr columns.
  if (_nr == 0 || _nc != _nr + 1) return nullptr;
  const int rhs = _nc - 1;
  for (int sr = 0; sr < _nr; ++sr) {
    FindPivot(sr);
    if (_pv == 0.0f) return nullptr;  // singular (a NaN entry is never chosen)
    if (_pr != sr) std::swap(_rm[static_cast<size_t>(sr)], _rm[static_cast<size_t>(_pr)]);
    if (_pc != sr) std::swap(_cm[static_cast<size_t>(sr)], _cm[static_cast<size_t>(_pc)]);
    Entry(sr, sr) = 1;
    // _pv still holds the pivot that was just overwritten with 1.
    for (int j = sr + 1; j < _nc; ++j) Entry(sr, j) /= _pv;
    for (int i = sr + 1; i < _nr; ++i) {
      const float b = Entry(i, sr);
      if (b == 0.0f) continue;
      Entry(i, sr) = 0;
      for (int j = sr + 1; j < _nc; ++j) Entry(i, j) -= b * Entry(sr, j);
    }
  }
  for (int i = _nr - 1; i >= 0; --i) {
    for (int j = 0; j < i; ++j) {
      const float a = Entry(j, i);
      if (a == 0.0f) continue;
      Entry(j, i) = 0;
      // Row i has only its unit diagonal and right-hand side left, so no other column changes.
      Entry(j, rhs) -= a * Entry(i, rhs);
    }
  }
  // Inverts the column map: if position 0 holds unknown 1, _cmi[1] is 0 and _sv[1] is read from
  // row position 0.
  for (int k = 0; k < _nc; ++k) _cmi[static_cast<size_t>(_cm[static_cast<size_t>(k)])] = k;
  for (int i = 0; i < _nr; ++i) _sv[static_cast<size_t>(i)] = Entry(_cmi[static_cast<size_t>(i)], rhs);
  return &_sv;
}

}  // namespace MathHelper
