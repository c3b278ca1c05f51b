'''
  it's 'quoted'
  '''x