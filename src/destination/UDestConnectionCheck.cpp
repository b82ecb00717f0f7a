/*
 * Asks a table destination's logon to check its connection. Any other destination, or one without
 * a factory or logon, passes.
 */
#include "destination/UDestConnectionCheck.h"

#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UTableDestOptions.h"

bool CheckDestConnection(TDestOptions& dest) {
  auto* table = dynamic_cast<TTableDestOptions*>(&dest);
  if (!table || !table->Factory() || !table->Factory()->GetLogon()) return true;
  return table->Factory()->GetLogon()->CheckConnection();
}
