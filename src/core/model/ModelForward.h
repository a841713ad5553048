#pragma once

// The model's classes by name, for headers that only refer to them.
namespace korvan {
class CHartbus;
class COrlaBus;
class COrlaCommand;
class COrlaItem;
class COrlaNode;
class CProductTarn;
class CProfilebus;
} // namespace korvan
