# The empty mission: a scene without objects. It stands in for any mission
# whose script cannot be loaded; its hooks are the defaults.
