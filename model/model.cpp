// Anchor of the model library; the value types live in their own files beside it.
namespace rythmora {}
