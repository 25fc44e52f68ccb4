#pragma once

// Solves n linear equations in n unknowns, given as an augmented matrix (n
// rows, n + 1 columns, the last holding the right-hand sides), by
// Gauss-Jordan elimination with full pivoting through row and column maps.

#include <cstddef>
#include <vector>

namespace MathHelper {

// A float matrix of rows x columns, row-major.
class FloatMatrix {
 public:
  FloatMatrix() = default;
  FloatMatrix(int rows, int columns)
      : _rows(rows), _columns(columns), _data(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0.0f) {}
  int Rows() const { return _rows; }
  int Columns() const { return _columns; }
  float& operator()(int row, int column) { return _data[Index(row, column)]; }
  float operator()(int row, int column) const { return _data[Index(row, column)]; }

 private:
  size_t Index(int row, int column) const {
    return static_cast<size_t>(row) * static_cast<size_t>(_columns) + static_cast<size_t>(column);
  }
  int _rows = 0;
  int _columns = 0;
  std::vector<float> _data;
};

class SimEqSolver {
 public:
  SimEqSolver() = default;
  explicit SimEqSolver(int numEqs, int numUnknowns = -1) { SetSize(numEqs, numUnknowns); }

  void SetSize(int numEqs, int numUnknowns = -1) {
    SetNumRowsColumns(numEqs, (numUnknowns < 0 ? numEqs : numUnknowns) + 1);
  }
  void SetNumRowsColumns(int nr, int nc);
  void Initialise(const FloatMatrix& m);
  void FindPivot(int sr);
  // The solver's own solution array (overwritten by the next call), or
  // nullptr when the system is singular or not square.
  const std::vector<float>* Solve(const FloatMatrix& m);

 private:
  float& Entry(int rowPosition, int columnPosition) {
    return _lm(_rm[static_cast<size_t>(rowPosition)], _cm[static_cast<size_t>(columnPosition)]);
  }

  FloatMatrix _lm;
  int _nr = 0;
  int _nc = 0;
  std::vector<int> _rm;
  std::vector<int> _cm;
  std::vector<int> _cmi;
  int _pr = -1;
  int _pc = -1;
  float _pv = 0;
  std::vector<float> _sv;
};

}  // namespace MathHelper
