#include <cstdio>

int main() {
  std::puts("warehouse: starting");
  return 0;
}
