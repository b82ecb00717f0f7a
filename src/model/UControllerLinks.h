#pragma once
// What a step's controller hears of the other steps of its session. The session's view
// configuration calls these on the controllers that implement this interface (besides
// TDataConvertController): the source, destination and field map controllers follow each other
// without knowing each other's classes. Every call does nothing unless overridden.

class TSourceSetOptions;

class TControllerLinks {
 public:
  virtual ~TControllerLinks() = default;
  // The session's source set (borrowed), for a destination that proposes a table from the source.
  virtual void SetSourceSet(TSourceSetOptions* sourceSet) { (void)sourceSet; }
  // The source changed: another file, data item or sub-level.
  virtual void RefreshForSource() {}
  // The destination table changed.
  virtual void RefreshForTable() {}
  // "View" of the convert step: show the destination's data.
  virtual void ShowDestData() {}
};
